// The application: starting the toolkit, the event gate every event passes, and the program's command line.
#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QSettings>

#include <unistd.h>

#include <string>
#include <vector>

#include "ui/toolkit/fonts.h"
#include "ui/toolkit/input_blocking.h"
#include "ui/toolkit/keys.h"
#include "ui/toolkit/registry.h"
#include "ui/toolkit/widgets.h"

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initToolkitResources() {
    Q_INIT_RESOURCE(pursely_resources);
}

namespace tk {

using namespace detail;

static std::vector<std::string> savedArgs;

// Input to a window under a running modal loop is dropped; keys are routed before any widget sees them.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* e) override {
        if (receiver->isWidgetType() && isInputEvent(e->type())) {
            auto wd = dataOfWidget(static_cast<QWidget*>(receiver));
            if (wd && wd->inputBlocked) return true;
        }
        if (e->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            if (routeKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e))) return true;
        }
        if (e->type() == QEvent::KeyRelease && receiver->isWidgetType()) {
            if (routeKeyRelease(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(e))) return true;
        }
        if (e->type() == QEvent::MouseButtonPress) cancelAltAlone();
        return QApplication::notify(receiver, e);
    }
};

void initialize(int& argc, char** argv) {
    if (qApp) return;
    // Qt's file dialog keeps its history in a settings file of its own (~/.config/QtProject.conf). The
    // program keeps no configuration: settings go to a folder that cannot exist, so none is written.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/pursely-keeps-no-settings"));
    savedArgs.clear();
    for (int i = 0; i < argc; ++i) savedArgs.emplace_back(argv[i] ? argv[i] : "");
    new Application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new CompactStyle);
    initToolkitResources();
    installFaceSubstitutions();
    QApplication::setWindowIcon(QIcon(":/pursely"));
}

std::string programPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return savedArgs.empty() ? std::string() : savedArgs[0];
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string commandLineTail() {
    return commandLineTailOf(savedArgs);
}

std::string joinCommandLine(const std::vector<std::string>& arguments) {
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) out.push_back(' ');
        const std::string& a = arguments[i];
        if (a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        out.push_back('"');
        for (char c : a) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

std::string commandLineTailOf(const std::vector<std::string>& args) {
    if (args.size() < 2) return std::string();
    return joinCommandLine(std::vector<std::string>(args.begin() + 1, args.end()));
}

bool openUrl(std::string_view url) {
    return openWithDesktop(url);
}

}  // namespace tk
