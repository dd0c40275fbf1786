// The shell's use of the text widgets (the classes are in widgets/).
#include "mKit/mFont.h"
#include "shell/Hogpile.h"
#include "shell/widgets/txtSpr.h"

std::shared_ptr<txtSpr> Hogpile::makeTextBox(const std::string& text) {
    return mSprite::make<txtSpr>(text, 0, mFont::create(20), this);
}
