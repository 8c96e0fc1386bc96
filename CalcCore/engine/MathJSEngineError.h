#pragma once

#include <stdexcept>
#include <string>

// Why a MathJSEngine could not be created.
class MathJSEngineError : public std::runtime_error {
public:
    enum class Kind {
        // An evaluator script is missing from the resource bundle or unreadable; detail() is its file name.
        missingResource,
        // A script threw while loading or did not set up the bridge; detail() is the message.
        scriptFailed,
    };

    static MathJSEngineError missingResource(std::string fileName)
    {
        return MathJSEngineError(Kind::missingResource, std::move(fileName));
    }
    static MathJSEngineError scriptFailed(std::string message)
    {
        return MathJSEngineError(Kind::scriptFailed, std::move(message));
    }

    Kind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }

private:
    MathJSEngineError(Kind kind, std::string detail)
        : std::runtime_error(kind == Kind::missingResource ? "The engine resource " + detail + " is missing"
                                                           : "The engine script failed: " + detail)
        , m_kind(kind)
        , m_detail(std::move(detail))
    {
    }

    Kind m_kind;
    std::string m_detail;
};
