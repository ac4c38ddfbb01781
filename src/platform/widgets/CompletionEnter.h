#pragma once

class QComboBox;

// Enter in the open completion list of an editable box acts as Enter in the box itself: the
// list closes and the key goes on to the box, whose window moves to the next field. The text
// becomes the line of the list only when one was chosen with the arrow keys; otherwise it
// stays as typed, also when it is the beginning of a line of the list.
void passEnterThroughCompletion(QComboBox* box);
