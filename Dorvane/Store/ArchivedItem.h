#pragma once

#include "PersistentObject.h"

// A finished checklist the evening sweep took off the desk, as Markdown.
class ArchivedItem final : public PersistentObject {
public:
    struct Attr {
        enum : int {
            uuid,
            title,
            body,
            archivedAt,
            count
        };
    };

    QUuid uuid() const { return uuidAt(Attr::uuid); }
    void setUuid(const QUuid& value) { setValue(Attr::uuid, value); }
    QString title() const { return stringAt(Attr::title); }
    void setTitle(const QString& value) { setValue(Attr::title, value); }
    QString body() const { return stringAt(Attr::body); }
    void setBody(const QString& value) { setValue(Attr::body, value); }
    QDateTime archivedAt() const { return dateAt(Attr::archivedAt); }
    void setArchivedAt(const QDateTime& value) { setDateAt(Attr::archivedAt, value); }

    static const Entity& entity();

    // Every attribute at its default.
    ArchivedItem();
    // `archivedAt` is the construction time.
    ArchivedItem(const QString& title, const QString& body);

private:
    explicit ArchivedItem(Blank);
};
