/*
 * Asks SDL for the name of each playback device by index, leaving out nameless ones.
 */
#include "platform/audio_devices.h"

#include <SDL.h>

namespace wx {

std::vector<std::string> EnumerateSoundDevices() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return names;
    }
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 0); name != nullptr) {
            names.emplace_back(name);
        }
    }
    // SDL counts subsystem starts, so audio started elsewhere keeps running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

} // namespace wx
