/*
 * Builds one GLSL source string in a fixed order: version line, default precisions, the crt
 * constants as const declarations, then the body. The body thus compiles with the same numbers as
 * the C++ code.
 */
#include "look/crt_shader.h"

#include <string>

#include "look/crt_model.h"

namespace {

std::string intConstant(const char* name, int value) {
    return std::string("const int ") + name + " = " + std::to_string(value) + ";\n";
}

// Exact in decimal: the constants are short decimal fractions.
std::string floatConstant(const char* name, double value) {
    // Six digits follow the point, so 0.5 becomes 0.500000; finer digits would be rounded away.
    std::string text = std::to_string(value);
    return std::string("const float ") + name + " = " + text + ";\n";
}

} // namespace

std::string crtFragmentShader(ShaderDialect dialect) {
    // GLSL wants #version ahead of all other code, so nothing may be put before it.
    std::string text = dialect == ShaderDialect::es300 ? "#version 300 es\n" : "#version 330 core\n";
    text += "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    text += intConstant("kSourceWidth", crt::kSourceWidth);
    text += intConstant("kSourceHeight", crt::kSourceHeight);
    text += intConstant("kScanLines", crt::kScanLines);
    text += intConstant("kMinRowsPerLine", crt::kMinRowsPerLine);
    text += floatConstant("kBeamDark", crt::kBeamDark);
    text += floatConstant("kBeamBright", crt::kBeamBright);
    text += intConstant("kRampMin", crt::kRampMin);
    text += intConstant("kMaskMinWidth", crt::kMaskMinWidth);
    text += intConstant("kMaskBright", crt::kMaskBright);
    text += intConstant("kMaskDim", crt::kMaskDim);
    // Restarts the numbering, so compile errors count lines from the top of kCrtFragmentText.
    text += "#line 1\n";
    text += kCrtFragmentText;
    return text;
}
