#pragma once
// The stored form of a password in the hall's settings file: one decimal number per
// character (its code page 936 code plus its 1-based position), "#" between them.
// Existing settings files depend on this form, so it is fixed to the digit.

#include <QString>

// Texts of up to 254 characters; longer input is outside the form's range and gives an
// empty result from EncodePassword (callers treat it as a wrong password).
QString EncodePassword(const QString& text);
QString DecodePassword(const QString& stored);

// The longest password the password dialogs accept, in characters.
inline constexpr int kMaxPasswordChars = 10;
// A stored password is read back with a 40-byte buffer: at most 39 bytes survive.
inline constexpr int kMaxStoredPasswordBytes = 39;

// True when the stored form of the password fits in the 39 bytes that are read back,
// so the account can still log in after it is saved.
bool StoredFormFits(const QString& password);
