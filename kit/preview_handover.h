// The preview image handed over to the runtime (129). The image of a preview
// belongs to whoever it was handed to; of those, the runtime is the one that
// can release it. It keeps the image of the last hand-over and releases it
// when another image, or none, is handed over, or when the last instance
// detaches. The runtime shows no preview window of its own, so the preview
// function that comes with the image is not kept.
#pragma once

namespace lk {

void ReleasePreviewImage();

}  // namespace lk
