// Texts between the program's Windows-1252 bytes and Qt's strings.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tk::detail {

QString toQt(std::string_view ansi);
std::string fromQt(const QString& text);

}  // namespace tk::detail
