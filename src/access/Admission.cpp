#include "app/Unit3.h"

void TForm3::MButAdmClick() {}
