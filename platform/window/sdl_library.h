// The SDL library as the window backend reaches it: opened on the first call, so that a
// headless run never loads it, nor the forty libraries it needs (X11, Wayland, the sound
// servers), which would cost more than a short run itself.
#pragma once

#include <SDL.h>

namespace plat::window {

// Every SDL function the window backend calls.
#define PLAT_SDL_FUNCTIONS(X)     \
    X(SDL_AudioInit)              \
    X(SDL_AudioQuit)              \
    X(SDL_CloseAudioDevice)       \
    X(SDL_CreateRenderer)         \
    X(SDL_CreateTexture)          \
    X(SDL_CreateWindow)           \
    X(SDL_DestroyRenderer)        \
    X(SDL_DestroyTexture)         \
    X(SDL_DestroyWindow)          \
    X(SDL_EventState)             \
    X(SDL_GetAudioDriver)         \
    X(SDL_GL_GetProcAddress)      \
    X(SDL_GetCurrentVideoDriver)  \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError)               \
    X(SDL_GetNumAudioDrivers)     \
    X(SDL_GetRendererInfo)        \
    X(SDL_GetRendererOutputSize)  \
    X(SDL_GetWindowDisplayIndex)  \
    X(SDL_GetWindowID)            \
    X(SDL_GetWindowPosition)      \
    X(SDL_GetWindowSize)          \
    X(SDL_InitSubSystem)          \
    X(SDL_LockAudioDevice)        \
    X(SDL_LockTexture)            \
    X(SDL_OpenAudioDevice)        \
    X(SDL_PauseAudioDevice)       \
    X(SDL_PollEvent)              \
    X(SDL_PushEvent)              \
    X(SDL_QuitSubSystem)          \
    X(SDL_RenderClear)            \
    X(SDL_RenderCopy)             \
    X(SDL_RenderPresent)          \
    X(SDL_RenderSetVSync)         \
    X(SDL_SetHint)                \
    X(SDL_SetRenderDrawColor)     \
    X(SDL_SetWindowFullscreen)    \
    X(SDL_SetWindowMinimumSize)   \
    X(SDL_SetWindowPosition)      \
    X(SDL_SetWindowSize)          \
    X(SDL_SetWindowTitle)         \
    X(SDL_StartTextInput)         \
    X(SDL_UnlockAudioDevice)      \
    X(SDL_UnlockTexture)          \
    X(SDL_WaitEventTimeout)       \
    X(SDL_getenv)                 \
    X(SDL_strcmp)

struct SdlLibrary {
#define PLAT_SDL_POINTER(f) decltype(&::f) f = nullptr;
    PLAT_SDL_FUNCTIONS(PLAT_SDL_POINTER)
#undef PLAT_SDL_POINTER
};

// The functions, found in the library the first time they are asked for; throws
// std::runtime_error where the library or one of them is missing.
const SdlLibrary& sdl_library();

}  // namespace plat::window
