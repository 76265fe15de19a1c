// The banner and the window icon at the device pixel ratios of common screens.
#include "Pictures.h"

#include <QTest>

class tst_Pictures : public QObject
{
    Q_OBJECT
private slots:
    void banner_data();
    void banner();
    void windowIconHasImagesForEveryRatio_data();
    void windowIconHasImagesForEveryRatio();
};

void tst_Pictures::banner_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("devicePixels");
    QTest::addColumn<QString>("sameAs"); // the source picture it must be pixel for pixel, if any

    QTest::newRow("1") << 1.0 << QSize(619, 97) << "banner.png";
    QTest::newRow("1.25") << 1.25 << QSize(774, 121) << QString();
    QTest::newRow("1.5") << 1.5 << QSize(929, 146) << QString();
    QTest::newRow("2") << 2.0 << QSize(1238, 194) << "banner@2x.png";
    QTest::newRow("3, the largest picture scaled up") << 3.0 << QSize(1857, 291) << QString();
}

void tst_Pictures::banner()
{
    QFETCH(qreal, ratio);
    QFETCH(QSize, devicePixels);
    QFETCH(QString, sameAs);

    const QPixmap banner = Pictures::banner(ratio);
    QCOMPARE(banner.size(), devicePixels);
    QCOMPARE(banner.devicePixelRatio(), ratio);
    QCOMPARE(banner.deviceIndependentSize().toSize(), QSize(619, 97));
    if (!sameAs.isEmpty())
        QCOMPARE(banner.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 QImage(QStringLiteral(VELMORA_RESOURCES "/images/") + sameAs)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void tst_Pictures::windowIconHasImagesForEveryRatio_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");

    for (const int size : {16, 32, 48}) {
        for (const qreal ratio : {1.0, 1.5, 2.0})
            QTest::addRow("%d at %g", size, ratio) << size << ratio;
    }
}

void tst_Pictures::windowIconHasImagesForEveryRatio()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);

    // The icon holds an image at least as large as the device pixels asked
    // for, so that nothing is scaled up.
    const QIcon icon = Pictures::windowIcon();
    const QSize wanted = QSize(size, size) * ratio;
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(std::any_of(sizes.cbegin(), sizes.cend(),
                         [&](const QSize &s) { return s.width() >= wanted.width(); }),
             qPrintable(QStringLiteral("no image of %1 pixels or more").arg(wanted.width())));
    QCOMPARE(icon.pixmap(QSize(size, size), ratio).size(), wanted);
    // Where the icon has an image of exactly that many pixels, it is the desktop
    // icon's picture of that size, transparent edges included.
    const QString source = QStringLiteral(VELMORA_RESOURCES "/icons/hicolor/%1x%1/apps/velmora.png")
                               .arg(wanted.width());
    if (sizes.contains(wanted)) {
        QImage picture = QImage(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        QCOMPARE(icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 picture);
    }
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
