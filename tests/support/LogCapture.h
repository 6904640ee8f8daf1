#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what the code logs while it lives, one line per message: type, category, text.
class LogCapture {
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    static inline QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        lines.append(QStringLiteral("%1 %2 %3").arg(type).arg(QLatin1String(context.category), message));
    }
    QtMessageHandler previous = nullptr;
};
