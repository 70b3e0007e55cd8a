/*
 * Renders the same random scatter plot twice, once through OpenGL and once with plain integer
 * pixel writes, and counts the pixels where the two differ. For each combination of type, light or
 * dark and run, main fills a view, grabs its frame, then passes that same GL view to emulate,
 * which reads its matrices and vertices. Differences are only printed; the exit code stays 0.
 */
#include "charts/Scattergram2DView.h"
#include "charts/Scattergram_view.h"
#include "charts/Camera.h"
#include "charts/PointCloud.h"
#include "resource/CorvaneResources.h"
#include <QApplication>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

static QImage emulate(const Scattergram_view *gl, bool mono, QSize size)
{
    const int W = size.width(), H = size.height();
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(mono ? QColor(Qt::white) : QColor(28, 32, 43));
    const QMatrix4x4 pv = gl->projection() * gl->camera()->viewMatrix();
    auto toWindow = [&](float x, float y, float z, float &xw, float &yw) {
        const QVector4D c = pv * QVector4D(x, y, z, 1.0f);
        // Tested before the divide: a point with w of zero or less has no window position, and xw
        // and yw stay unwritten.
        if (c.w() <= 0) return false;
        const float nx = c.x() / c.w(), ny = c.y() / c.w();
        xw = nx * (W * 0.5f) + W * 0.5f;
        yw = ny * (H * 0.5f) + H * 0.5f;
        return nx >= -1 && nx <= 1 && ny >= -1 && ny <= 1;
    };
    // The first write to a pixel wins, so the axes, drawn first, stay on top of the points, and
    // earlier points on top of later ones.
    QVector<bool> taken(W * H, false);
    auto put = [&](int px, int pyUp, QRgb c) {
        if (px < 0 || px >= W || pyUp < 0 || pyUp >= H) return;
        // Window y counts up from the bottom, image rows down from the top: with H = 100, y 0
        // lands in row 99.
        const int row = H - 1 - pyUp;
        if (taken[row * W + px]) return;
        taken[row * W + px] = true;
        img.setPixel(px, row, c);
    };
    // axes
    float ox, oy, ax, ay, bx, by;
    toWindow(0, 0, 0, ox, oy);
    toWindow(350, 0, 0, ax, ay);
    toWindow(0, 300, 0, bx, by);
    const QRgb white = 0xffffffff;
    {
        int row = int(std::floor(oy));
        // Rounding picks the columns whose centres lie within the line: from 10.4 it starts at
        // column 10 (centre 10.5), from 10.6 at 11. The end column is left out.
        int c0 = int(std::lround(ox)), c1 = int(std::lround(ax));
        for (int c = std::max(0, c0); c < std::min(W, c1); ++c) put(c, row, white);
        int col = int(std::floor(ox));
        int r0 = int(std::lround(oy)), r1 = int(std::lround(by));
        for (int r = std::max(0, r0); r < std::min(H, r1); ++r) put(col, r, white);
    }
    const QVector<float> &v = gl->cloud()->vertices();
    // Six floats per vertex, position then colour; an incomplete tail is skipped.
    for (int i = 0; i + 5 < v.size(); i += 6) {
        float xw, yw;
        if (!toWindow(v[i], v[i + 1], v[i + 2], xw, yw)) continue;
        QRgb c = qRgb(int(v[i + 3] * 255 + 0.5f), int(v[i + 4] * 255 + 0.5f), int(v[i + 5] * 255 + 0.5f));
        put(int(std::floor(xw)), int(std::floor(yw)), c);
    }
    return img;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initCorvaneResources();
    // Seeded once, outside the loops: runs repeat exactly, but each case's points depend on the
    // cases before it.
    QRandomGenerator rng(42);
    for (int type = 0; type < 3; ++type)
    for (int dark = 0; dark < 2; ++dark)
    for (int seed = 0; seed < 5; ++seed) {
        Scattergram2DView view(nullptr, !dark);
        view.setViewport(-10, 30, 140, 103);
        view.setTitles(QString(), QString(), QString());
        view.setType(type);
        QVector<double> x, y, cls;
        for (int k = 0; k < 2000; ++k) {
            x << rng.bounded(256); y << rng.bounded(256); cls << rng.bounded(6);
        }
        // Points lying on the axes, where drawing order decides the pixel.
        for (int k = 0; k < 40; ++k) { x << 0; y << rng.bounded(256); cls << 2; x << rng.bounded(256); y << 0; cls << 4; }
        view.setData(y, x, cls);
        view.updateView();
        Scattergram_view *gl = view.glView();
        gl->applyViewport();
        QImage raw = gl->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QImage emu = emulate(gl, !dark, raw.size());
        int diff = 0;
        for (int yy = 0; yy < raw.height(); ++yy)
            for (int xx = 0; xx < raw.width(); ++xx)
                if (raw.pixel(xx, yy) != emu.pixel(xx, yy)) {
                    if (diff < 6) std::printf("   type %d dark %d at %d,%d gl %08x emu %08x\n", type, dark, xx, yy, raw.pixel(xx, yy), emu.pixel(xx, yy));
                    ++diff;
                }
        std::printf("type %d dark %d seed %d: %d differing pixels of %d\n", type, dark, seed, diff, raw.width() * raw.height());
        if (seed == 0) { raw.save(QString("/tmp/print-scratch/gl-%1-%2.png").arg(type).arg(dark)); emu.save(QString("/tmp/print-scratch/emu-%1-%2.png").arg(type).arg(dark)); }
    }
    return 0;
}
