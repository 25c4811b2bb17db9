#pragma once

#include "sqlite.h"

namespace cloud::embedded {

// Resets a cached statement when the scope ends, also on a throw, so that no read stays open
// and no binding lingers for the next user of the statement.
class StatementScope {
public:
    explicit StatementScope(Statement& st) : m_st(st) {}
    ~StatementScope() { m_st.reset(); }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
    Statement* operator->() { return &m_st; }
    Statement& operator*() { return m_st; }

private:
    Statement& m_st;
};

}  // namespace cloud::embedded
