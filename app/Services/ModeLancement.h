#pragma once

namespace Ilvaren {

// How this run was started, decided once by the entry and handed down by the composition: under
// a test runner or not, with a separate data folder or not. Nobody asks it "is this a test":
// each consumer asks for what it is about to touch, so that a reader sees why its path differs.
class ModeLancement
{
public:
    // `sousTest`: a test runner hosts the process (TestHost::isActive()); `aPart`: a separate
    // data folder is in force (DossierDonnees::aPart()).
    constexpr ModeLancement(bool sousTest, bool aPart) noexcept
        : m_sousTest(sousTest)
        , m_aPart(aPart)
    {
    }

    // A user's run over the usual data folders.
    static constexpr ModeLancement normal() noexcept { return {false, false}; }
    // What a test's composition runs as unless it says otherwise.
    static constexpr ModeLancement deTest() noexcept { return {true, false}; }

    bool operator==(const ModeLancement &) const = default;

    // Windows, the status item and its panel reach the screen, a window shown brings the
    // application to the front, and a return to the application is followed.
    constexpr bool montreALEcran() const noexcept { return !m_sousTest; }
    // Alerts wait for the user's answer: the Applications-folder guard, the quit confirmation.
    constexpr bool interrogeLUtilisateur() const noexcept { return !m_sousTest; }
    // The desktop's activation policy (task bar entry, menu bar) is changed.
    constexpr bool changeLaPolitique() const noexcept { return !m_sousTest; }
    // The desktop's notification server is reached: permission, sends, withdrawals and clicks.
    constexpr bool joindLesNotifications() const noexcept { return !m_sousTest; }
    // Addresses and System Settings pages go to the desktop's opener.
    constexpr bool ouvreLesAdresses() const noexcept { return !m_sousTest; }
    // Other copies on the session bus are looked for, given way to and listened to.
    constexpr bool regleLesCopies() const noexcept { return !m_sousTest; }
    // The store works on the user's own files rather than on a test's.
    constexpr bool fichiersDeLUtilisateur() const noexcept { return !m_sousTest; }
    // A refused change of opening at login is written to the journal.
    constexpr bool journaliseLOuverture() const noexcept { return !m_sousTest; }
    // The autostart entry of opening at login is read and written.
    constexpr bool toucheLOuverture() const noexcept { return !m_sousTest && !m_aPart; }
    // The main window's frame is kept in the user's settings between launches.
    constexpr bool gardeLeCadre() const noexcept { return !m_sousTest && !m_aPart; }
    // The Applications-folder guard may ask before the launch goes on.
    constexpr bool verifieLEmplacement() const noexcept { return !m_sousTest && !m_aPart; }
    // The application may update itself (its feed and key decide the rest).
    constexpr bool metAJourIlvaren() const noexcept { return !m_sousTest && !m_aPart; }

private:
    bool m_sousTest;
    bool m_aPart;
};

} // namespace Ilvaren
