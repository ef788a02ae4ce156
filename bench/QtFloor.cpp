// The floor of the clock's start: a bare Qt Widgets program that shows one 225 x 65 image (a
// face of stripes made in memory) in a window titled "qt floor", and nothing else. What the
// clock takes from exec to its first face is measured against this (bench/clock-cpu.sh).
//   qt_floor
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

class Face : public QWidget {
public:
	Face() : fImage(225, 65, QImage::Format_RGB32)
	{
		for (int y = 0; y < fImage.height(); y++) {
			QRgb* row = (QRgb*)fImage.scanLine(y);
			for (int x = 0; x < fImage.width(); x++)
				row[x] = y > 4 && y < 60 && x % 28 < 6 ? 0xff00ff00u : 0xff000000u;
		}
		setAttribute(Qt::WA_OpaquePaintEvent);
		setFixedSize(fImage.size());
		setWindowTitle(QStringLiteral("qt floor"));
	}

protected:
	void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, fImage); }

private:
	QImage fImage;
};

}  // namespace

int main(int argc, char** argv)
{
	QApplication app(argc, argv);
	Face face;
	face.show();
	return app.exec();
}
