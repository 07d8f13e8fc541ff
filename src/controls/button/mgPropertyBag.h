#pragma once
// The stored settings of a control in its host's saved design: named values whose names compare
// without regard to case. A value equal to the default given when it is written is left out;
// a missing name reads as the default given when it is read.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

class mgPropertyBag {
public:
    QVariant read(const QString &name, const QVariant &defaultValue = {}) const;
    void write(const QString &name, const QVariant &value, const QVariant &defaultValue = {});
    bool contains(const QString &name) const;
    void remove(const QString &name);
    QStringList names() const;
    bool isEmpty() const { return m_items.isEmpty(); }

    // A self-describing text form (JSON) for saving designs to a file and back.
    QByteArray toJson() const;
    static mgPropertyBag fromJson(const QByteArray &json, bool *ok = nullptr);

private:
    int indexOf(const QString &name) const;
    QVector<QPair<QString, QVariant>> m_items;
};
