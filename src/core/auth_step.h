#pragma once

// The four steps of the authentication dialog. Only identity matters, never the order.
enum class AuthStep {
    loginCreds,   // log-in: identifier and security key
    login2FA,     // log-in: six-digit one-time code
    registerInfo, // registration form
    registerQR,   // registration: QR enrolment and the first code
};
