#include "hosts/sdl/desktopWindow.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "hosts/shared/png.h"
#include "hosts/shared/sharpScaler.h"

namespace desktop {

using hosts::Area;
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

Rect drawablePicture() {
  int width = 0;
  int height = 0;
  if (renderer != nullptr) {
    SDL_GetRendererOutputSize(renderer, &width, &height);
  } else if (surface != nullptr) {
    width = surface->w;
    height = surface->h;
  }
  return hosts::pictureRect(width, height);
}

// An X display without direct rendering (a virtual server such as Xvfb) has
// OpenGL only as a software emulation with a thread for every core, far
// heavier than scaling one small picture in software.
bool withoutDirectRendering() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  int opcode = 0;
  int event = 0;
  int error = 0;
  Display* display = info.info.x11.display;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) == False &&
         XQueryExtension(display, "DRI2", &opcode, &event, &error) == False;
}

bool drawsIntoSurface(const SDL_Surface* s) {
  return s != nullptr && (s->format->format == SDL_PIXELFORMAT_RGB888 ||
                          s->format->format == SDL_PIXELFORMAT_ARGB8888);
}

bool openDrawing() {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((chosen == nullptr || *chosen == 0) && withoutDirectRendering()) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface = SDL_GetWindowSurface(window);
    if (drawsIntoSurface(surface)) return true;
    surface = nullptr;
  }
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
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
  Area area{0, 0, picture.w, picture.h};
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
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = 0xFF000000u | (Uint32{pc::PALETTE[i].r} << 16) | (Uint32{pc::PALETTE[i].g} << 8) |
                 pc::PALETTE[i].b;
  }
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

// The picture as drawn, as RGB rows.
bool readPicture(const Rect& picture, std::vector<uint8_t>& rgb) {
  rgb.resize(static_cast<size_t>(picture.w) * picture.h * 3);
  if (renderer != nullptr) {
    const SDL_Rect area{picture.x, picture.y, picture.w, picture.h};
    return SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                picture.w * 3) == 0;
  }
  if (!drawsIntoSurface(surface)) return false;
  for (int y = 0; y < picture.h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                          (picture.y + y) * surface->pitch) +
        picture.x;
    for (int x = 0; x < picture.w; ++x) {
      uint8_t* out = &rgb[(static_cast<size_t>(y) * picture.w + x) * 3];
      out[0] = static_cast<uint8_t>(row[x] >> 16);
      out[1] = static_cast<uint8_t>(row[x] >> 8);
      out[2] = static_cast<uint8_t>(row[x]);
    }
  }
  return true;
}

void setIcon() {
  constexpr int SIZE = 32;
  static Uint32 pixels[SIZE * SIZE];
  drawIcon(pixels, SIZE);
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, SIZE, SIZE, 32, SIZE * 4, 0x00FF0000,
                                               0x0000FF00, 0x000000FF, 0xFF000000);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool openWindow() {
  SDL_DisplayMode desktopMode;
  int width = 960;
  int height = 720;
  if (SDL_GetDesktopDisplayMode(0, &desktopMode) == 0) {
    hosts::defaultWindowSize(desktopMode.w, desktopMode.h, width, height);
  }
  window = SDL_CreateWindow("KORVELAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                            height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return false;
  SDL_SetWindowMinimumSize(window, 320, 240);
  if (!openDrawing()) return false;
  setIcon();
  windowedWidth = width;
  windowedHeight = height;
  render(true);
  present();
  return true;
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
  return hosts::pictureRect(width, height);
}

void toggleFullscreen() {
  if (!fullscreen) {
    SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen = true;
  } else {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    fullscreen = false;
  }
}

void saveScreenshot() {
  render(true);
  const Rect picture = drawablePicture();
  std::vector<uint8_t> rgb;
  const bool read = readPicture(picture, rgb);
  present();
  if (!read) {
    std::fprintf(stderr, "korvelan: no screenshot (%s)\n", SDL_GetError());
    return;
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char name[64];
  std::snprintf(name, sizeof name, "korvelan-%s.png", stamp);
  for (int n = 2; n < 100; ++n) {
    FILE* existing = std::fopen(name, "rb");
    if (existing == nullptr) break;
    std::fclose(existing);
    std::snprintf(name, sizeof name, "korvelan-%s-%d.png", stamp, n);
  }
  if (!hosts::writePngFile(name, picture.w, picture.h, rgb.data())) {
    std::fprintf(stderr, "korvelan: could not write %s\n", name);
    return;
  }
  std::printf("%s\n", name);
  std::fflush(stdout);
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

void resetDesktopWindowState() {
  closeWindow();
  hosts::resetSharpScalerState();
  scaledWidth = 0;
  scaledHeight = 0;
  lastScaled.width = 0;
  lastScaled.height = 0;
  updated = SDL_Rect{0, 0, 0, 0};
  updateAll = true;
  sharpWidth = 0;
  sharpHeight = 0;
  fullscreen = false;
  windowedWidth = 0;
  windowedHeight = 0;
}

void drawIcon(Uint32* pixels, int size) {
  constexpr Uint32 BOARD = 0xFF1E7A3C;
  constexpr Uint32 LINE = 0xFF0B3D1C;
  constexpr Uint32 WHITE = 0xFFF4F4EC;
  constexpr Uint32 BLACK = 0xFF101010;
  const int cell = size >= 4 ? size / 4 : 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int column = x / cell;
      const int row = y / cell;
      Uint32 colour =
          (x % cell == 0 || y % cell == 0 || x == size - 1 || y == size - 1) ? LINE : BOARD;
      // Stones on the two middle squares of each row of the centre, crossing
      // diagonals as at the start of a game.
      if (column >= 1 && column <= 2 && row >= 1 && row <= 2) {
        const double cx = (column + 0.5) * cell;
        const double cy = (row + 0.5) * cell;
        const double dx = x + 0.5 - cx;
        const double dy = y + 0.5 - cy;
        const double radius = cell * 0.38;
        if (dx * dx + dy * dy <= radius * radius) colour = (column == row) ? WHITE : BLACK;
      }
      pixels[y * size + x] = colour;
    }
  }
}

}  // namespace desktop
