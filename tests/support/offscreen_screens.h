#pragma once
// Screens of a chosen size, position and density for GUI tests: the
// offscreen platform reads them from a configuration file when the
// application object is made.

#include <initializer_list>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace bvtest {

struct TScreenSpec {
    int x;
    int y;
    int width;
    int height;
    int dpi;
};

// Construct before the QApplication and keep it alive as long as that: the
// screens are written into a private folder, and the environment points the
// offscreen platform at them. Sizes stay device pixels, as in the programs.
class TOffscreenScreens {
public:
    explicit TOffscreenScreens(std::initializer_list<TScreenSpec> screens) {
        QJsonArray list;
        int number = 0;
        for (const TScreenSpec& s : screens) {
            list.append(QJsonObject{{"name", QStringLiteral("screen-%1").arg(++number)},
                                    {"x", s.x},
                                    {"y", s.y},
                                    {"width", s.width},
                                    {"height", s.height},
                                    {"logicalDpi", s.dpi},
                                    {"logicalBaseDpi", 96},
                                    {"dpr", 1}});
        }
        const QString path = dir_.filePath(QStringLiteral("screens.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(QJsonObject{{"screens", list}}).toJson());
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.toUtf8());
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }

private:
    QTemporaryDir dir_;
};

}  // namespace bvtest
