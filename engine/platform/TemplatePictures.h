#pragma once
// TemplatePictures: the pictures of a template, asked for ahead of need.
//
// What it does: walks a template's nodes and asks PictureWarmup for the sprite (or rounded or
// round shape) of every image and the block of every text at its node's size, hidden parts
// included (a panel that pops in later), so that the window it makes finds them made when it
// is shown. Nothing is instantiated and no component runs. Pictures and words code sets at run
// time are made when drawn.
// Options: none. Depends on: engine_assets (templates), engine_ui (PictureWarmup).
#include <string_view>

namespace engine {

class Template;

void WarmTemplatePictures(const Template& tmpl);
// The default package's template at that location; false when it cannot be loaded (logged).
// Without the picture worker nothing is asked for and the template is not read.
bool WarmTemplatePictures(std::string_view location);

}  // namespace engine
