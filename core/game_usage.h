#pragma once
// The game's command line. Its one argument is read by the start-up: the word "unblock" (any case) makes it
// open the network port once and show the firewall notice, as the first start does. Every other argument
// is ignored, except "--help" in its place, which asks for the usage before anything starts.

#include <string_view>

namespace wx {

constexpr std::string_view GameUsage =
    "usage: wobbix [unblock]\n"
    "  unblock  as on the first start, open the game's network port once and show the firewall notice\n";

// When the first argument is "--help", prints the usage to standard output and answers true: the program
// then ends with status 0.
bool ShowGameUsageIfAsked(int argc, char** argv);

} // namespace wx
