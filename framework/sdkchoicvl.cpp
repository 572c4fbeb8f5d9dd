// The value lists with which the host narrows a tag's choices.
#include <algorithm>

#include "include/sdkchoic.h"

template <class T>
void CNodeList<T>::Add(const T& value) {
  // New values go to the front; a duplicate leaves the order unchanged.
  if (!Contains(value)) values_.insert(values_.begin(), value);
}

template <class T>
void CNodeList<T>::RemoveAll(const T& value) {
  std::erase_if(values_, [&value](const T& v) { return v == value; });
}

template <class T>
bool CNodeList<T>::Contains(const T& value) const {
  return std::any_of(values_.begin(), values_.end(), [&value](const T& v) { return v == value; });
}

template <class T>
bool CNodeListManager<T>::Keeps(const T& value) const {
  // An empty allowed list permits every value, and exclusion wins over permission: with 200 and
  // 300 allowed and 300 excluded, only 200 is kept.
  if (allowed_.GetCount() != 0 && !allowed_.Contains(value)) return false;
  return !excluded_.Contains(value);
}

// The member bodies are visible only in this source, so another value type needs its own
// instantiations here to link.
template class CNodeList<SDKRatC>;
template class CNodeList<SDKAsciiChoiceItemC>;
template class CNodeListManager<SDKRatC>;
template class CNodeListManager<SDKAsciiChoiceItemC>;
