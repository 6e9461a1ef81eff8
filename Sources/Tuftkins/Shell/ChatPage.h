#pragma once
// The local chat page served at "/chat": one HTML document whose script talks
// to the application only through the chat commands. Everything the model or
// the user wrote is put on the page as text, never as markup.

#include <string>

namespace ChatPage {

// The page with the sprite map (a JSON object from species id to a PNG data
// URL) as the script's constant `pics`.
std::string html(const std::string& picsJson);

}  // namespace ChatPage
