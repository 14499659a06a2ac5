// Renders the scalable icon as the PNG sizes desktops look for:
//   linkwright-icon-render ICON.svg OUT_DIR SIZE...
// writes OUT_DIR/SIZE.png for each size, square.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

// Returns 2 for a bad command line, meaning too few arguments or a size outside 1 to 4096, and 1
// when the SVG cannot be read or a PNG cannot be written. A failing size stops the loop after the
// earlier sizes were already written.
int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fputs("usage: linkwright-icon-render ICON.svg OUT_DIR SIZE...\n", stderr);
    return 2;
  }
  // A build step: no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Built after the platform variable is set, because Qt picks the platform when the application
  // is constructed.
  QGuiApplication application(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "linkwright-icon-render: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int at = 3; at < argc; ++at) {
    // std::atoi gives 0 for text without leading digits, so such text is refused below. For
    // example, 48 renders a 48x48 image to OUT_DIR/48.png.
    const int size = std::atoi(argv[at]);
    if (size <= 0 || size > 4096) {
      std::fprintf(stderr, "linkwright-icon-render: not a size: %s\n", argv[at]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so the fill gives the icon a clear background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Ending the painter finishes the drawing before save reads the image.
    painter.end();
    const QString path = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1.png").arg(size);
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "linkwright-icon-render: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
