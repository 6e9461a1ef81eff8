#pragma once
// QR codes for the pairing and link pages.

#include <optional>
#include <string>

// The QR code (correction level M, 8 pixels a module) of the text's UTF-8
// bytes as a Base64 PNG without line breaks; none when it cannot be made.
std::optional<std::string> qrPNG(const std::string& text);
