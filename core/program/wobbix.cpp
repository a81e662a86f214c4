// The game program: everything it is, is built by the game's composition root (game/wobbix_program.h).

#include "game/wobbix_program.h"

int main(int argc, char** argv) {
    return wx::RunWobbixProgram(argc, argv);
}
