#pragma once
// VykTempFactorGraph, "Sky Temperature Correction vs Ambient Temperature ":
// edits the seven factors K1 to K7 of the sky-temperature correction while
// showing what they do. The picture draws the correction against the ambient
// temperature from -25 to 35 degrees Celsius for the factors in use when the
// dialog opened (blue) and for the ones being edited (red).
//
// Accept hands the edited factors to the window that opened the dialog (which
// writes them into its CloudTempK1 to CloudTempK7), unless the last drawing
// was a formula error; Cancel, Escape and the close box hand over nothing. Default puts the stored defaults into the
// entries only. K4 is held to 100 at most and K5 to 150 at most, and the
// picture redrawn, as soon as a value is entered: written, or typed and the
// entry left (or Enter pressed).
//
// The curves, bounds and grid come from measure/correction_plot.h, whose
// correction is the measurement's own formula.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "measure/conversions.h"

class QLabel;
class QPushButton;
class VykGetNumber;

namespace vyk {

// The dialog's picture, `Graph`: keeps what was drawn on it, so a repaint of
// the window shows it again without a new drawing.
class CorrectionGraphPicture : public QWidget {
  Q_OBJECT
 public:
  explicit CorrectionGraphPicture(QWidget* parent = nullptr);
  // The drawing surface, as large as the picture.
  QImage& canvas() { return canvas_; }
  const QImage& canvas() const { return canvas_; }
  QSize sizeHint() const override;

 signals:
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage canvas_;
};

class VykTempFactorGraph : public QDialog {
  Q_OBJECT
 public:
  // What the dialog needs of the window that opens it: the factors in use
  // (the "Setup"/"Device" panel's CloudTempK1 to CloudTempK7) and where the
  // accepted ones go. A callback left empty is not called.
  struct Host {
    QWidget* window = nullptr;          // the owner
    CloudTempFactors inUse;             // the factors' values
    std::array<QString, 7> inUseText;   // the factors as the window shows them, K1 first
    std::function<void(const CloudTempFactors& factors)> accept;  // "Accept"
  };
  // Loads the dialog from the host's factors (read once, here). Nothing is
  // drawn until the picture gets its size.
  explicit VykTempFactorGraph(const Host& host);
  ~VykTempFactorGraph() override;

  CorrectionGraphPicture* Graph = nullptr;
  std::array<VykGetNumber*, 7> CloudTempK{};  // CloudTempK1 .. CloudTempK7: the edited factors
  std::array<QLabel*, 7> LblK{};              // LblK1 .. LblK7: the factors in use at opening
  QPushButton* ButtOK = nullptr;              // "Accept"
  QPushButton* ButtCancel = nullptr;          // "Cancel"
  QPushButton* ButtDefault = nullptr;         // "Default"

  // The last drawing failed: Accept then writes nothing.
  bool FormulaError() const { return formulaError_; }

  // Redraws both curves, the grid and the labels (or the formula error).
  void DrawCorrectionGraph();
  void ButtOK_Click();
  void ButtCancel_Click();
  void ButtDefault_Click();

 private:
  void Form_Load();
  // A value entered in entry k (0 = K1): holds K4 and K5 to their limits,
  // then redraws unless the entries are being loaded.
  void CloudTempK_Change(int k);
  CloudTempFactors editedFactors() const;

  Host host_;
  CloudTempFactors inUse_;  // what LblK1 .. LblK7 show
  bool loadingFactors_ = false;
  bool formulaError_ = false;
};

}  // namespace vyk
