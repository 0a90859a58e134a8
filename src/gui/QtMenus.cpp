// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtMenus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace {

// Drops the keyboard's autorepeat presses of the shortcuts that run the analysis. Qt marks a
// repeat only when the X server's release and the press after it arrive together, which fails
// whenever the program is busy in between (as it is while the analysis runs); so a press is also
// taken as a repeat when it carries the very time stamp of the release of the same key just
// before it, which is how the X server sends autorepeat (a release and a press at one instant).
class TRepeatedRunKeys : public QObject {
public:
    explicit TRepeatedRunKeys(QObject* parent) : QObject(parent) {}

    void Add(const QKeySequence& key) {
        if (!key.isEmpty()) keys_.insert(key[0].toCombined());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyRelease && type != QEvent::KeyPress &&
            type != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            releasedKey_ = key->key();
            releasedAt_ = key->timestamp();
            return false;
        }
        // Events made up by a program (tests, XSendEvent) carry no time stamp: never repeats.
        const bool repeat =
            key->isAutoRepeat() || (key->timestamp() != 0 && key->key() == releasedKey_ &&
                                    key->timestamp() == releasedAt_);
        if (!repeat || !keys_.contains(key->keyCombination().toCombined())) return false;
        // An accepted override keeps the press from the shortcut; the press itself goes nowhere.
        event->accept();
        return true;
    }

private:
    QSet<int> keys_;
    int releasedKey_ = 0;
    quint64 releasedAt_ = 0;
};

}   // namespace

QAction* RunsOnce(QAction* action) {
    static QPointer<TRepeatedRunKeys> filter;
    if (!filter) {
        filter = new TRepeatedRunKeys(qApp);
        qApp->installEventFilter(filter);
    }
    action->setAutoRepeat(false);
    for (const QKeySequence& key : action->shortcuts()) filter->Add(key);
    return action;
}
