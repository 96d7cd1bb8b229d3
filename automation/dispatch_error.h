#pragma once
// A failed automation call: an HRESULT-style 32-bit code and a description.
// The code reaches the client as it stands; on the bus the error message is
// "0xXXXXXXXX: description".

#include <QString>
#include <QtGlobal>

#include <utility>
#include <variant>

namespace vyk::automation {

namespace errc {
// The classic run-time errors, 0x800A0000 + their number.
inline constexpr quint32 kClassicBase = 0x800A0000u;
inline constexpr quint32 InvalidProcedureCall = kClassicBase + 5;    // 5
inline constexpr quint32 Overflow = kClassicBase + 6;                // 6
inline constexpr quint32 OutOfMemory = kClassicBase + 7;             // 7
inline constexpr quint32 SubscriptOutOfRange = kClassicBase + 9;     // 9
inline constexpr quint32 TypeMismatch = kClassicBase + 13;           // 13
inline constexpr quint32 ObjectNotSet = kClassicBase + 91;           // 91
inline constexpr quint32 InvalidPropertyValue = kClassicBase + 380;  // 380
// The dispatch runtime's own answers.
inline constexpr quint32 UnknownName = 0x80020006u;     // no member of that name
inline constexpr quint32 MemberNotFound = 0x80020003u;  // no entry for that id and kind
inline constexpr quint32 BadParamCount = 0x8002000Eu;   // wrong number of arguments
inline constexpr quint32 NotImplemented = 0x80004001u;  // member not available in this build
inline constexpr quint32 NoInterface = 0x80004002u;     // interface not supported
inline constexpr quint32 Fail = 0x80004005u;            // general failure
}  // namespace errc

struct DispatchError {
  quint32 code = errc::Fail;
  QString description;

  // 0x800A0000 + number, with the classic text for that number when
  // description is empty.
  static DispatchError classic(int number, const QString& description = {});
  // The classic text of 5, 6, 7, 9, 13, 91 and 380 ("Overflow", ...); empty otherwise.
  static QString classicText(int number);

  // "0x800A0006: Overflow"
  QString text() const;

  friend bool operator==(const DispatchError&, const DispatchError&) = default;
};

// A value or a failure. Handlers and conversions return it; nothing throws.
template <typename T>
class Result {
 public:
  Result(T value) : m_(std::move(value)) {}                 // NOLINT: implicit by design
  Result(DispatchError error) : m_(std::move(error)) {}     // NOLINT: implicit by design

  bool ok() const { return m_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(m_); }
  T& value() & { return std::get<0>(m_); }
  T&& value() && { return std::get<0>(std::move(m_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  const DispatchError& error() const { return std::get<1>(m_); }

 private:
  std::variant<T, DispatchError> m_;
};

// Success without a value.
struct Done {
  friend bool operator==(Done, Done) = default;
};
using Status = Result<Done>;

}  // namespace vyk::automation
