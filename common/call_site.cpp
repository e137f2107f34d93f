/*
 * Picks the number a report shows: the image offset of a non-null address, otherwise the stored
 * source position.
 */
#include "common/call_site.hpp"

#include "common/platform.hpp"

namespace rt {

std::uint32_t CallSite::offset() const {
  return address_ != nullptr ? platform::image_offset(address_) : position_;
}

}  // namespace rt
