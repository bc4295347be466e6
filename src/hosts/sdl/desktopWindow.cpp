#include "hosts/sdl/desktopWindow.h"

#include <SDL_syswm.h>

#include <cstring>
#include <vector>

#include "hosts/sdl/desktopOptions.h"
#include "hosts/sdl/displayCheck.h"
#include "hosts/sdl/windowIcon.h"
#include "hosts/shared/files.h"
#include "hosts/shared/png.h"
#include "hosts/shared/sharpScaler.h"

namespace desktop {

using hosts::PreScale;
using hosts::Rect;

namespace {

constexpr int MAX_FRAME_WIDTH = 720;
constexpr int MAX_FRAME_HEIGHT = 400;

SDL_Window* window = nullptr;
const pc::Frame* shownFrame = nullptr;
bool fullscreen = false;
int windowedWidth = 0;
int windowedHeight = 0;
bool integerScale = false;
Uint32 noticeEnd = 0;  // SDL's ticks when the title's notice goes; 0: none shown

constexpr const char* TITLE = "KORVELAN";
constexpr Uint32 NOTICE_MILLISECONDS = 4000;

// Without a graphics card the picture is scaled in software straight into the
// window's own pixels. With one the card scales: the frame's own pixels go
// into a texture, are enlarged by whole numbers into a second one, and that is
// drawn smoothly at the picture's size.
SDL_Surface* surface = nullptr;  // the window's pixels, when drawing into them
int scaledWidth = 0;             // the picture the software scale is prepared for
int scaledHeight = 0;
pc::Frame lastScaled;          // the frame the window's pixels show
SDL_Rect updated{0, 0, 0, 0};  // what the last drawing changed, when not all
bool updateAll = true;
SDL_Renderer* renderer = nullptr;
SDL_Texture* frameTexture = nullptr;
SDL_Texture* sharpTexture = nullptr;
int sharpWidth = 0;
int sharpHeight = 0;

// The picture in an output of this size, for the frame shown.
Rect pictureIn(int width, int height) {
  if (integerScale && shownFrame != nullptr) {
    return hosts::integerPictureRect(width, height, shownFrame->width, shownFrame->height);
  }
  return hosts::pictureRect(width, height);
}

void drawableSize(int& width, int& height) {
  width = 0;
  height = 0;
  if (renderer != nullptr) {
    SDL_GetRendererOutputSize(renderer, &width, &height);
  } else if (surface != nullptr) {
    width = surface->w;
    height = surface->h;
  }
}

Rect drawablePicture() {
  int width = 0;
  int height = 0;
  drawableSize(width, height);
  return pictureIn(width, height);
}

// OpenGL emulated in software (Mesa's llvmpipe and softpipe, the old swrast,
// as on a virtual machine without 3D or a virtual X server) costs many times
// what scaling one small picture in software does.
bool softwareOpenGl() {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER_NAME));
  if (name == nullptr) return false;
  return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
         std::strstr(name, "Software Rasterizer") != nullptr;
}

bool drawsIntoSurface(const SDL_Surface* s) {
  return s != nullptr && (s->format->format == SDL_PIXELFORMAT_RGB888 ||
                          s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// The window's own pixels, for scaling in software; false where it has none
// that this program can draw into.
bool openSurface() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  surface = SDL_GetWindowSurface(window);
  if (drawsIntoSurface(surface)) return true;
  surface = nullptr;
  return false;
}

// The graphics card scales, unless its OpenGL is an emulation in software or
// the display has none, where scaling in software costs far less.
bool openDrawing() {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = chosen != nullptr && *chosen != 0;
  if (!named && withoutDirectRendering(window) && openSurface()) return true;
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer != nullptr && !named && softwareOpenGl()) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (openSurface()) return true;
    renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer == nullptr) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer == nullptr) return false;
  frameTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   MAX_FRAME_WIDTH, MAX_FRAME_HEIGHT);
  if (frameTexture == nullptr) return false;
  SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
  return true;
}

// Everything is drawn when `all` is asked for or the picture changed size;
// otherwise only the part of the picture the frame's changes touch.
void renderIntoSurface(bool all) {
  // The window's surface is made anew when the window changes size.
  surface = SDL_GetWindowSurface(window);
  updated = SDL_Rect{0, 0, 0, 0};
  updateAll = true;
  if (!drawsIntoSurface(surface)) return;
  const Rect picture = drawablePicture();
  if (shownFrame == nullptr || picture.w <= 0 || picture.h <= 0) {
    SDL_FillRect(surface, nullptr, 0);
    return;
  }
  if (picture.w != scaledWidth || picture.h != scaledHeight ||
      shownFrame->width != lastScaled.width || shownFrame->height != lastScaled.height) {
    const PreScale scale =
        hosts::preScale(shownFrame->width, shownFrame->height, picture, hosts::MAX_SCALED_SIDE);
    hosts::prepareSharpScale(shownFrame->width, shownFrame->height, picture.w, picture.h, scale.x,
                             scale.y);
    scaledWidth = picture.w;
    scaledHeight = picture.h;
    all = true;
  }
  Rect area{0, 0, picture.w, picture.h};
  if (all) {
    // The letterbox: the bars on either side of the picture.
    const SDL_Rect bars[] = {
        {0, 0, surface->w, picture.y},
        {0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h},
        {0, picture.y, picture.x, picture.h},
        {picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h},
    };
    SDL_FillRects(surface, bars, 4, 0);
  } else {
    area = hosts::pictureArea(hosts::changedArea(*shownFrame, lastScaled));
    updateAll = false;
    updated = SDL_Rect{picture.x + area.x, picture.y + area.y, area.w, area.h};
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* origin =
      static_cast<uint8_t*>(surface->pixels) + picture.y * surface->pitch + picture.x * 4;
  hosts::sharpScale(*shownFrame, pc::PALETTE, reinterpret_cast<uint32_t*>(origin), surface->pitch,
                    area);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  lastScaled.width = shownFrame->width;
  lastScaled.height = shownFrame->height;
  std::memcpy(lastScaled.pixels, shownFrame->pixels,
              static_cast<size_t>(shownFrame->width) * shownFrame->height);
}

void uploadFrame(const pc::Frame& frame) {
  uint32_t colours[16];
  hosts::argbPalette(pc::PALETTE, colours);
  void* pixels = nullptr;
  int pitch = 0;
  const SDL_Rect area{0, 0, frame.width, frame.height};
  if (SDL_LockTexture(frameTexture, &area, &pixels, &pitch) != 0) return;
  for (int y = 0; y < frame.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
    const uint8_t* source = frame.pixels + y * frame.width;
    for (int x = 0; x < frame.width; ++x) row[x] = colours[source[x] & 15];
  }
  SDL_UnlockTexture(frameTexture);
}

// The enlarged copy must cover the picture; a new size or mode needs a new one.
bool prepareSharpTexture(const pc::Frame& frame, const Rect& picture) {
  SDL_RendererInfo info;
  const int maxSide = SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0
                          ? info.max_texture_width
                          : 4096;
  const PreScale scale = hosts::preScale(frame.width, frame.height, picture, maxSide);
  const int width = frame.width * scale.x;
  const int height = frame.height * scale.y;
  if (sharpTexture != nullptr && width == sharpWidth && height == sharpHeight) return true;
  if (sharpTexture != nullptr) SDL_DestroyTexture(sharpTexture);
  sharpWidth = 0;
  sharpHeight = 0;
  sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height);
  if (sharpTexture == nullptr) return false;
  SDL_SetTextureScaleMode(sharpTexture, SDL_ScaleModeLinear);
  sharpWidth = width;
  sharpHeight = height;
  return true;
}

void renderWithCard() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const Rect picture = drawablePicture();
  if (shownFrame == nullptr || picture.w <= 0 || !prepareSharpTexture(*shownFrame, picture)) {
    return;
  }
  uploadFrame(*shownFrame);
  const SDL_Rect source{0, 0, shownFrame->width, shownFrame->height};
  SDL_SetRenderTarget(renderer, sharpTexture);
  SDL_RenderCopy(renderer, frameTexture, &source, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect target{picture.x, picture.y, picture.w, picture.h};
  SDL_RenderCopy(renderer, sharpTexture, nullptr, &target);
}

// Draws the picture of the shown frame, not yet on screen; `all` when the
// window itself needs it all again.
void render(bool all) {
  if (renderer != nullptr) {
    renderWithCard();
  } else {
    renderIntoSurface(all);
  }
}

void present() {
  if (renderer != nullptr) {
    SDL_RenderPresent(renderer);
  } else if (updateAll) {
    SDL_UpdateWindowSurface(window);
  } else if (updated.w > 0 && updated.h > 0) {
    SDL_UpdateWindowSurfaceRects(window, &updated, 1);
  }
}

void setIcon() {
  constexpr int SIZE = LARGEST_ICON;
  static Uint32 pixels[SIZE * SIZE];
  drawIcon(pixels, SIZE);
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, SIZE, SIZE, 32, SIZE * 4, 0x00FF0000,
                                               0x0000FF00, 0x000000FF, 0xFF000000);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool fitToDesktop(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
  return hosts::fitWindowSize(usable.w, usable.h, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT, width,
                              height);
}

bool openWindow(const WindowSetup& setup) {
  SDL_DisplayMode desktopMode;
  int width = setup.width;
  int height = setup.height;
  if (width <= 0 || height <= 0) {
    width = 960;
    height = 720;
    if (SDL_GetDesktopDisplayMode(0, &desktopMode) == 0) {
      hosts::defaultWindowSize(desktopMode.w, desktopMode.h, width, height);
    }
  }
  integerScale = setup.integerScale;
  window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  SDL_SetWindowMinimumSize(window, MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
  if (!openDrawing()) return false;
  setIcon();
  windowedWidth = width;
  windowedHeight = height;
  if (setup.fullscreen) toggleFullscreen();
  render(true);
  present();
  return true;
}

WindowSetup windowSetup() {
  WindowSetup setup;
  setup.fullscreen = fullscreen;
  setup.integerScale = integerScale;
  setup.width = windowedWidth;
  setup.height = windowedHeight;
  if (!fullscreen && window != nullptr) SDL_GetWindowSize(window, &setup.width, &setup.height);
  return setup;
}

void showFrame(const pc::Frame& frame, bool whole) {
  shownFrame = &frame;
  render(whole);
  present();
}

Rect windowPicture() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  int drawnWidth = 0;
  int drawnHeight = 0;
  drawableSize(drawnWidth, drawnHeight);
  if (drawnWidth <= 0 || drawnHeight <= 0 || (drawnWidth == width && drawnHeight == height)) {
    return pictureIn(width, height);
  }
  // A high-density display draws more pixels than the window has units.
  const Rect drawn = pictureIn(drawnWidth, drawnHeight);
  return Rect{drawn.x * width / drawnWidth, drawn.y * height / drawnHeight,
              drawn.w * width / drawnWidth, drawn.h * height / drawnHeight};
}

bool toggleFullscreen() {
  if (!fullscreen) {
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    fullscreen = true;
  } else {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    fullscreen = false;
  }
  return true;
}

namespace {

std::string titleStatus;  // what the title says before any notice
std::string shownNotice;  // the notice after it, while noticeEnd is set

std::string plainTitle() {
  return titleStatus.empty() ? std::string(TITLE) : std::string(TITLE) + " - " + titleStatus;
}

}  // namespace

void setTitleStatus(const std::string& status) {
  if (status == titleStatus) return;
  titleStatus = status;
  if (window == nullptr) return;
  const std::string title = noticeEnd == 0 ? plainTitle() : plainTitle() + " - " + shownNotice;
  SDL_SetWindowTitle(window, title.c_str());
}

// Plain ASCII: a title with other characters is lost under the C locale.
void showNotice(const std::string& notice) {
  shownNotice = notice;
  const std::string title = plainTitle() + " - " + notice;
  SDL_SetWindowTitle(window, title.c_str());
  noticeEnd = SDL_GetTicks() + NOTICE_MILLISECONDS;
  if (noticeEnd == 0) noticeEnd = 1;
}

int keepNotice() {
  if (noticeEnd == 0) return -1;
  const Uint32 now = SDL_GetTicks();
  if (!SDL_TICKS_PASSED(now, noticeEnd)) return static_cast<int>(noticeEnd - now);
  SDL_SetWindowTitle(window, plainTitle().c_str());
  noticeEnd = 0;
  return -1;
}

std::vector<uint8_t> screenshotPng(const pc::Frame& frame) {
  const int width = frame.width * 2;
  const int height = width * 3 / 4;
  const Rect picture{0, 0, width, height};
  const PreScale scale =
      hosts::preScale(frame.width, frame.height, picture, hosts::MAX_SCALED_SIDE);
  hosts::prepareSharpScale(frame.width, frame.height, width, height, scale.x, scale.y);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  hosts::sharpScale(frame, pc::PALETTE, pixels.data(), width * 4);
  // The window's own scale is prepared again when it next draws.
  scaledWidth = 0;
  scaledHeight = 0;
  return hosts::encodePng(width, height, hosts::rgbOfArgb(pixels).data());
}

void closeWindow() {
  if (sharpTexture != nullptr) SDL_DestroyTexture(sharpTexture);
  if (frameTexture != nullptr) SDL_DestroyTexture(frameTexture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  sharpTexture = nullptr;
  frameTexture = nullptr;
  renderer = nullptr;
  surface = nullptr;
  window = nullptr;
  shownFrame = nullptr;
}

}  // namespace desktop
