#include "platform/window_surface.h"

#include <SDL.h>

namespace wx {

bool ClearWindow(SDL_Window* window, uint8_t red, uint8_t green, uint8_t blue) {
    if (window == nullptr) {
        return false;
    }
    // A plain software surface: an accelerated one would route through a renderer of its own, which the
    // device layer is meant to own (and which leaks a little at exit on the offscreen driver).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return false;
    }
    if (SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, red, green, blue)) != 0) {
        return false;
    }
    return SDL_UpdateWindowSurface(window) == 0;
}

} // namespace wx
