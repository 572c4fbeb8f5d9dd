// Kotrun's processor: bound to the page geometry it was opened with, it
// checks both image records against it and runs the speck filter.
#pragma once

#include "maker_libs.h"
#include "plane.h"

namespace maker {

class KotrunDespeckler final : public KotrunProcessor {
 public:
  // The geometry must already have passed CheckGeometry.
  explicit KotrunDespeckler(const PlaneShape& shape) : shape_(shape) {}
  ~KotrunDespeckler() = default;
  KotrunDespeckler(const KotrunDespeckler&) = delete;
  KotrunDespeckler& operator=(const KotrunDespeckler&) = delete;

  // Runs on the caller's thread (a filter thread of the driver).
  int32_t Process(const ImageRecord* input, const ImageRecord* output) override;

  // kKotrunOk when geometry and scan describe a page a processor can take,
  // else the Kotrun code that says why.
  static int32_t CheckGeometry(const GeometryRecord& geometry, const ScanRecord& scan);

 private:
  // kKotrunOk when the record describes a page of this processor's shape.
  int32_t CheckImage(const ImageRecord& image) const;

  PlaneShape shape_;
};

}  // namespace maker
