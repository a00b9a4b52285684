#pragma once

class QLabel;
class QMessageBox;

// Qt lays out a label's selectable text in a text document whose paragraphs take their direction from
// their first letters, whatever the label's: in Arabic or Hebrew a sentence that starts with a Latin
// name reads left to right, flush left. These keep every paragraph in the widget's direction, aligned
// to its leading edge, also after the text or the direction changes.
void keepReadingDirection(QLabel* label);
// Every label of the box: its text and its informative text, also one made later.
void keepReadingDirection(QMessageBox* box);
