// What both sides of the message router agree on: the message names and the
// argument positions of the query, answer and cancel messages.
#pragma once

#include <cstdint>
#include <string>

#include "include/wrapper/cef_message_router.h"

namespace message_router {

// The failure of a query that ended without an answer of its own.
constexpr int kCanceledErrorCode = -1;
constexpr char kCanceledErrorMessage[] = "The query has been canceled";

// Formed from the function names, so both executables derive the same ones.
std::string QueryMessageName(const CefMessageRouterConfig& config);
std::string CancelMessageName(const CefMessageRouterConfig& config);

// Query, renderer to browser.
enum QueryArgument {
  kQueryFrameIdLow = 0,
  kQueryFrameIdHigh,
  kQueryIsMainFrame,
  kQueryContextId,
  kQueryRequestId,
  kQueryRequest,
  kQueryPersistent,
  kQueryArgumentCount,
};

// Answer, browser to renderer, on the query message's name.
enum AnswerArgument {
  kAnswerContextId = 0,
  kAnswerRequestId,
  kAnswerSuccess,
  kAnswerResponse = 3,   // On success.
  kAnswerErrorCode = 3,  // On failure, with the message after it.
  kAnswerErrorMessage,
};

// Cancel, renderer to browser.
enum CancelArgument {
  kCancelContextId = 0,
  kCancelRequestId,
  kCancelArgumentCount,
};

// Frame ids cross as two ints; the low half is carried as its bit pattern,
// so halves of 2^31 and more survive.
int32_t FrameIdLow(int64_t frame_id);
int32_t FrameIdHigh(int64_t frame_id);
int64_t JoinFrameId(int32_t low, int32_t high);

}  // namespace message_router
