#pragma once
// The start of a test or demo process without Qt's noise on every run: a private runtime folder when the
// environment names none, and no offscreen-platform notes about window operations it cannot do.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

namespace quietstart
{

// Build before the application object and keep alive as long as it: QStandardPaths checks the runtime
// folder at start-up and wants it private (QTemporaryDir makes it 0700).
class RuntimeDir
{
public:
    RuntimeDir()
    {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        m_dir = std::make_unique<QTemporaryDir>();
        if (m_dir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace detail
{
inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform says "This plugin does not support propagateSizeHints()" (or raise(), …) for
// every window it shows; nothing else is dropped.
inline void filterOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")) &&
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
}
} // namespace detail

// Chains in front of whatever handler is installed now (QtTest installs its own when a run starts).
inline void filterOffscreenNotes()
{
    detail::previousHandler() = qInstallMessageHandler(detail::filterOffscreenNotes);
}

} // namespace quietstart
