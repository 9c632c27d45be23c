// Placeholder until the PCX loader lands.
#include "display/pcx.h"

int loadPcxPalette(const char*, Palette&) {
    return 0;
}
int loadPcxTexture(const char*, Texture&) {
    return 0;
}
