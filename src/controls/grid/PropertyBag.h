#pragma once
// The stored record of a grid: keys with values, as a host window keeps its grid's settings.
// Reading a key that is absent gives the default passed; writing a value equal to its default
// leaves the entry out, unless the entry is always written.
#include <QString>
#include <QVariant>
#include <QVariantMap>

class PropertyBag {
public:
    QVariant read(const QString &key, const QVariant &def) const { return m_map.contains(key) ? m_map.value(key) : def; }
    void write(const QString &key, const QVariant &value, const QVariant &def)
    {
        if (value == def)
            m_map.remove(key);
        else
            m_map.insert(key, value);
    }
    void writeAlways(const QString &key, const QVariant &value) { m_map.insert(key, value); }
    bool contains(const QString &key) const { return m_map.contains(key); }
    void set(const QString &key, const QVariant &value) { m_map.insert(key, value); }
    const QVariantMap &entries() const { return m_map; }

private:
    QVariantMap m_map;
};
