#pragma once

#include "dos/console.h"

// The warning line about the texture file, as the native program gives it; nothing when the
// demo reads the file as meant.
void reportTexture(const char* file, TextLine& out);
