#pragma once

// Header only: the features that draw charts link Qt Charts, the core does not.

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QPieSeries>

namespace zentrova {

// `chart` bare (no legend, background or margins) in a transparent view without a frame.
inline QChartView* makeBareChartView(QChart* chart, QWidget* parent) {
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setStyleSheet(QStringLiteral("background: transparent"));
  // A picture, not a control: Tab never stops on it.
  view->setFocusPolicy(Qt::NoFocus);
  view->setFrameShape(QFrame::NoFrame);
  return view;
}

// A bare ring of `series`' slices: a pie `pieSize` across with a hole `holeSize` across
// (shares of the view).
inline QChartView* makeRingChartView(QPieSeries* series, qreal pieSize, qreal holeSize, QWidget* parent) {
  series->setPieSize(pieSize);
  series->setHoleSize(holeSize);
  auto* chart = new QChart;
  chart->addSeries(series);
  return makeBareChartView(chart, parent);
}

}  // namespace zentrova
