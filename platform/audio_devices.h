#pragma once
// The sound output devices the machine offers, by the names the player sees in the options.

#include <string>
#include <vector>

namespace wx {

// The names of the output devices, in the order the audio system lists them. The audio system is started
// only for the question and stopped again, unless something else keeps it running. Empty when there is
// no audio (or only the dummy driver, which names no devices).
std::vector<std::string> EnumerateSoundDevices();

} // namespace wx
