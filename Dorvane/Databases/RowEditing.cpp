/*
 * Keeps the block's one editing id, signalling real changes alone, and looks up the model's
 * database and rows afresh by id on each call.
 */
#include "Databases/RowEditing.h"

#include "Model/AppModel.h"
#include "Store/Database.h"

void RowEditing::set(const std::optional<QUuid>& id)
{
    if (m_value == id)
        return;
    // Stored before the signal, so a handler that reads value() already sees the new id.
    m_value = id;
    Q_EMIT changed();
}

void RowEditing::release(const QUuid& id)
{
    if (m_value == id)
        set(std::nullopt);
}

Database* RowScope::database() const
{
    return model ? model->database(databaseID) : nullptr;
}

std::optional<DBRow> RowScope::storedRow(const QUuid& rowID) const
{
    const Database* db = database();
    if (!db)
        return std::nullopt;
    for (const DBRow& row : db->rows()) {
        if (row.id == rowID)
            return row;
    }
    return std::nullopt;
}
