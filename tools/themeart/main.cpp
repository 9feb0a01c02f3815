// quorvis-themeart DATA-FOLDER
//
// Draws the pictures of the shipped themes (previews, mastheads, buttons and
// navigation backgrounds), the stock buy and info buttons and the sample product
// picture into DATA-FOLDER. The output is the same on every run, and a file
// whose bytes are already right is left alone, so that a rebuild changes no
// date and publishes nothing again.

#include "TThemeArtStyle.h"
#include "TThemePictures.h"
#include "EQuorvisError.h"
#include "TFileWriter.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

void Fail(const QString& message)
{
    std::fprintf(stderr, "quorvis-themeart: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing needs no screen; the build may run without one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 2) {
        Fail("usage: quorvis-themeart DATA-FOLDER");
        return 2;
    }
    const QDir data(args.at(1));
    if (!data.exists()) {
        Fail(QString("the data folder %1 does not exist").arg(data.path()));
        return 1;
    }
    QString error;
    if (!TThemeArtStyle::LoadFonts(&error)) {
        Fail(error);
        return 1;
    }

    int written = 0;
    int unchanged = 0;
    int failed = 0;
    for (const TThemePictures::TPicture& picture : TThemePictures::Pictures()) {
        const QByteArray bytes = picture.bytes();
        if (bytes.isEmpty()) {
            Fail(QString("could not encode %1").arg(picture.path));
            ++failed;
            continue;
        }
        try {
            if (TFileWriter::WriteIfChanged(data.filePath(picture.path), bytes))
                ++written;
            else
                ++unchanged;
        } catch (const EQuorvisError& e) {
            Fail(QString("could not write %1: %2").arg(picture.path, e.Message()));
            ++failed;
        }
    }
    std::printf("quorvis-themeart: %d pictures written, %d unchanged\n", written, unchanged);
    return failed == 0 ? 0 : 1;
}
