// The test seam's real boxes and dialogs: shown for a moment with scripting set aside, and where Qt's
// own settings would go.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include "ui/toolkit/keys.h"
#include "ui/toolkit/scripting.h"
#include "ui/toolkit/testing.h"

namespace tk::testing {

namespace {

// Scripting set aside for one real box or dialog, and back on (as it was) after it.
class Unscripted {
  public:
    Unscripted() : was_(detail::seamHooks().scripting) { detail::seamHooks().scripting = false; }
    ~Unscripted() { detail::seamHooks().scripting = was_; }
    Unscripted(const Unscripted&) = delete;
    Unscripted& operator=(const Unscripted&) = delete;

  private:
    bool was_;
};

QSettings qtOwnSettings() {
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject"));
}

}  // namespace

int messageBoxAnswerToKey(unsigned style, int virtualKey, int modifiers) {
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (modifiers & FSHIFT) mods |= Qt::ShiftModifier;
    if (modifiers & FCONTROL) mods |= Qt::ControlModifier;
    if (modifiers & FALT) mods |= Qt::AltModifier;
    QString text;  // the character the key types: none with Ctrl or Alt held
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && virtualKey >= 'A' && virtualKey <= 'Z')
        text = QChar((mods & Qt::ShiftModifier) ? virtualKey : virtualKey + 32);
    bool shown = false, stillShown = false;
    // The box's own loop runs this once the box shows; the answer must be there when the key is handled.
    QTimer::singleShot(0, qApp, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) return;
        shown = true;
        QKeyEvent press(QEvent::KeyPress, detail::qtKeyOf(virtualKey), mods, text);
        QApplication::sendEvent(box, &press);
        stillShown = box->isVisible();
        if (stillShown) box->done(QMessageBox::Cancel);
    });
    int answer = 0;
    {
        const Unscripted unscripted;
        answer = messageBox(0, "Answer by key?", "Keys", style);
    }
    if (!shown) return -2;
    return stillShown ? -1 : answer;
}

void openAndCancelFileDialog(const std::string& folder) {
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    });
    const Unscripted unscripted;
    openFileDialog(0, "Open", folder, {}, "", 0);
}

std::string qtOwnSettingsFile() {
    return qtOwnSettings().fileName().toStdString();
}

bool qtOwnSettingsFileExists() {
    return QFile::exists(qtOwnSettings().fileName());
}

}  // namespace tk::testing
