#include "Shell/QtXServerLoss.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

namespace {

// Qt hands its lines to a plain function: the one watch it serves is kept
// here, for as long as that watch lives.
std::function<void()>* watched = nullptr;
QtMessageHandler before = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (before)
        before(type, context, message);
    const QCoreApplication* app = QCoreApplication::instance();
    if (!watched || !message.startsWith(QLatin1String("The X11 connection broke")) || !app ||
        QThread::currentThread() != app->thread())
        return;
    // Once: whatever the save says goes to the handler that was there before.
    const std::function<void()> lastWords = std::move(*watched);
    watched = nullptr;
    if (lastWords)
        lastWords();
}

}  // namespace

XServerLossWatch::XServerLossWatch(std::function<void()> lastWords) : lastWords_(std::move(lastWords))
{
    watched = &lastWords_;
    before = qInstallMessageHandler(onMessage);
}

XServerLossWatch::~XServerLossWatch()
{
    watched = nullptr;
    qInstallMessageHandler(before);
}
