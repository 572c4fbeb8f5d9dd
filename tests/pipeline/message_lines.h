// One line of text per message, as the pipeline tests write the streams
// they expect: "start 1", "done", "tag 256=10", "rat 282=300/1",
// "ascii 305=text", "error -4401", "scan done", "next page", "bardata",
// "endorser start", "endorser ready", else "type N". How a data message
// reads is the caller's.
#pragma once

#include <functional>
#include <string>

#include "include/sdkmsg.h"

namespace zeftest {

inline std::string DescribeMessage(const SDKMsgC& msg,
                                   const std::function<std::string(const SDKMsgDataBaseC&)>& describeData) {
  switch (msg.GetType()) {
    case SDK_MSG_WINDOW_START:
      return "start " + std::to_string(static_cast<const SDKMsgWindowStartC&>(msg).window);
    case SDK_MSG_WINDOW_DONE:
      return "done";
    case SDK_MSG_TAG_LONG: {
      const auto& tag = static_cast<const SDKMsgTagLongC&>(msg);
      return "tag " + std::to_string(tag.tag) + "=" + std::to_string(tag.value);
    }
    case SDK_MSG_TAG_RAT: {
      const auto& tag = static_cast<const SDKMsgTagRatC&>(msg);
      return "rat " + std::to_string(tag.tag) + "=" + std::to_string(tag.numerator) + "/" +
             std::to_string(tag.denominator);
    }
    case SDK_MSG_TAG_ASCII: {
      const auto& tag = static_cast<const SDKMsgTagAsciiC&>(msg);
      return "ascii " + std::to_string(tag.tag) + "=" + tag.GetText();
    }
    case SDK_MSG_DATA:
      return describeData(*SDKAsData(&msg));
    case SDK_MSG_ERROR:
      return "error " + std::to_string(static_cast<const SDKMsgErrorC&>(msg).code);
    case SDK_MSG_SCAN_DONE:
      return "scan done";
    case SDK_MSG_NEXTPAGE:
      return "next page";
    case SDK_MSG_BARDATAREADY:
      return "bardata";
    case SDK_MSG_ENDORSER_DATA_START:
      return "endorser start";
    case SDK_MSG_ENDORSER_DATA_READY:
      return "endorser ready";
    default:
      return "type " + std::to_string(msg.GetType());
  }
}

}  // namespace zeftest
