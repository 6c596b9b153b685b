#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

// A local HTTP service with fixed answers, so that the gallery can show the dialog after a reply
// of the service: every request to a path gets the answer set for it last.
class CannedService : public QObject {
public:
    CannedService();

    QString baseUrl() const;
    // A status of 0 leaves the request waiting (a request under way).
    void answer(const QString &path, int status, const QByteArray &body = {});

private:
    void _serve(QTcpSocket *socket);

    QTcpServer _server;
    QHash<QString, QPair<int, QByteArray>> _answers;
};
