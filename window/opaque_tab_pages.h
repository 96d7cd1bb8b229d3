#pragma once
// Tab pages that paint their own background.
//
// A page of a tab widget is transparent: whenever one of its labels changes
// (the readings, every cycle), the tab widget paints its pane and frame
// again beneath the label, and the frame's blended lines are costly (the
// raster engine hands them to helper threads and waits for them). A page
// made opaque here fills what it repaints with the pane's own colour, so the
// tab widget is left alone and the page looks as before.
//
// This works for a style whose pane is one flat colour (Fusion, the default
// here); under a style with a shaded pane the pages stay as they are.

class QTabWidget;

namespace vyk {

// Makes every page `tabs` holds now paint its own background in the
// colour of the pane around it, where the style's pane is one flat colour.
void paintTabPagesThemselves(QTabWidget* tabs);

}  // namespace vyk
