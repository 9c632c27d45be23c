// Reads what the X server knows about a window, as a desktop would see it.
//
//   x11_probe icon WINDOW_ID OUT.pam   the first icon in _NET_WM_ICON, as an RGBA PAM file
//   x11_probe pointer                  "hidden" or "shown": whether the pointer's image is blank
//
// Exit status 0: answered; 1: nothing to answer (no icon); 2: bad arguments or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int writeIcon(Display* display, Window window, const char* path) {
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        !data || format != 32 || count < 2) {
        if (data) XFree(data);
        std::fprintf(stderr, "x11_probe: the window has no icon\n");
        return 1;
    }
    // Format 32 comes as longs: width, height, then one 0xAARRGGBB per pixel.
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    const unsigned long width = words[0], height = words[1];
    if (width == 0 || height == 0 || count < 2 + width * height) {
        XFree(data);
        std::fprintf(stderr, "x11_probe: the icon property is cut short\n");
        return 1;
    }
    std::FILE* out = std::fopen(path, "wb");
    if (!out) {
        XFree(data);
        return 2;
    }
    std::fprintf(out,
                 "P7\nWIDTH %lu\nHEIGHT %lu\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 width, height);
    for (unsigned long k = 0; k < width * height; ++k) {
        const unsigned long argb = words[2 + k];
        const unsigned char rgba[4] = {
            static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
            static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)};
        std::fwrite(rgba, 1, 4, out);
    }
    std::fclose(out);
    XFree(data);
    std::printf("icon %lux%lu\n", width, height);
    return 0;
}

int pointer(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "x11_probe: no pointer image\n");
        return 2;
    }
    bool blank = true;
    for (int k = 0; k < image->width * image->height; ++k)
        if ((image->pixels[k] >> 24) != 0) blank = false;
    XFree(image);
    std::printf("%s\n", blank ? "hidden" : "shown");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: cannot open the display\n");
        return 2;
    }
    int status = 2;
    if (argc == 4 && std::strcmp(argv[1], "icon") == 0)
        status =
            writeIcon(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    else if (argc == 2 && std::strcmp(argv[1], "pointer") == 0)
        status = pointer(display);
    else
        std::fprintf(stderr, "usage: x11_probe icon WINDOW_ID OUT.pam | x11_probe pointer\n");
    XCloseDisplay(display);
    return status;
}
