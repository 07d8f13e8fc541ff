#pragma once
// Each page file of the gallery registers itself with one static GalleryPage object:
//   static GalleryPage page("Buttons", [] { return new QWidget; });
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct GalleryPage {
    using Maker = std::function<QWidget *()>;
    GalleryPage(const QString &title, Maker make) { pages().push_back({title, std::move(make)}); }
    struct Entry { QString title; Maker make; };
    static std::vector<Entry> &pages() { static std::vector<Entry> all; return all; }
};
