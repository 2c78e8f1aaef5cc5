#pragma once

class QKeyEvent;
class QMimeData;

// What a key means in a pane's list or grid, whichever shows the rows.
enum class PaneKey { none, open, preview, remove, rename, up };

// `selectedRows`: how many rows are selected (Space previews exactly one).
PaneKey paneKey(const QKeyEvent *event, int selectedRows);

// Whether a drag carries paths a pane can take (from the other pane or the desktop).
bool carriesPaths(const QMimeData *data);
