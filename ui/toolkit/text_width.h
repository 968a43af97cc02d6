// Measuring texts in a font, and padding them with blanks to a width in pixels.
#pragma once

#include <QFont>

#include <string>
#include <string_view>

namespace tk::detail {

// Width of a text in a font, cached per distinct text (measuring costs microseconds a call).
int cachedTextWidth(const QFont& font, std::string_view text);
std::string padWithFont(const QFont& font, std::string_view text, int width);
QFont negativePadFont();

}  // namespace tk::detail
