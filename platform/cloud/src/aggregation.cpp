/*
 * Computes counts and sums over documents in memory. Documents lacking a summed field are dropped,
 * the rest are fed to one accumulator per aggregation, and the results keep the order of the
 * aggregations. For a query with a limit, aggregateQuery first decides which documents the limit
 * keeps, which is why DocumentBackend::runAggregation fetches them without one. Checking the
 * request is a separate step that the computing functions do not repeat.
 */
#include "aggregation.h"

#include <algorithm>
#include <cmath>

namespace cloud {

void AggregationAccumulator::add(const Map& document) {
    if (m_aggregation.kind == Aggregation::Kind::Count) {
        ++m_count;
        return;
    }
    addValue(lookupField(document, m_aggregation.field));
}

void AggregationAccumulator::addValue(const Value* value) {
    if (m_aggregation.kind == Aggregation::Kind::Count) {
        ++m_count;
        return;
    }
    // A null pointer means the field is absent. Like a value that is not a number, it leaves the
    // sum unchanged.
    if (!value)
        return;
    if (value->isInteger()) {
        int64_t sum = 0;
        // Integers are added exactly until the first double or overflow; from then on everything
        // goes to m_realSum, and m_integerSum keeps what it had. For 1, 2, 0.5, 4 the parts are 3
        // and 4.5, and result() returns 7.5. On overflow the wrapped value in sum is discarded.
        if (!m_real && !__builtin_add_overflow(m_integerSum, value->asInteger(), &sum)) {
            m_integerSum = sum;
        } else {
            m_real = true;
            m_realSum += static_cast<double>(value->asInteger());
        }
    } else if (value->isDouble()) {
        m_real = true;
        m_realSum += value->asDouble();
    }
}

Value AggregationAccumulator::result() const {
    if (m_aggregation.kind == Aggregation::Kind::Count)
        return Value(m_count);
    if (!m_real)
        return Value(m_integerSum);
    return Value(m_realSum + static_cast<double>(m_integerSum));
}

// One absent summed field excludes the document from all aggregations, counts included: with a
// count and a sum of "price" over three documents, one without a price, the count is 2. A field
// that is present but not a number still takes part.
bool takesPart(const Map& document, const std::vector<Aggregation>& aggregations) {
    for (const auto& a : aggregations) {
        if (a.kind == Aggregation::Kind::Sum && !lookupField(document, a.field))
            return false;
    }
    return true;
}

std::vector<Value> aggregateDocuments(const std::vector<DocumentData>& documents,
                                      const std::vector<Aggregation>& aggregations) {
    std::vector<AggregationAccumulator> sums(aggregations.begin(), aggregations.end());
    for (const auto& d : documents) {
        if (!takesPart(d.data, aggregations))
            continue;
        for (auto& sum : sums)
            sum.add(d.data);
    }
    std::vector<Value> out;
    out.reserve(sums.size());
    for (const auto& sum : sums)
        out.push_back(sum.result());
    return out;
}

std::vector<Value> aggregateQuery(const QuerySpec& query, std::vector<DocumentData> documents,
                                  const std::vector<Aggregation>& aggregations) {
    // Done before the limit, so that excluded documents use up none of it. It also guarantees that
    // the summed fields dereferenced in the comparison below exist.
    std::erase_if(documents,
                  [&](const DocumentData& d) { return !takesPart(d.data, aggregations); });
    if (query.limit && static_cast<long>(documents.size()) > *query.limit) {
        // The summed fields order the documents after the query's own order, so they decide
        // which documents the limit keeps.
        const bool descending = !query.orders.empty() && query.orders.back().descending;
        // With no orders, a sum of "n", a limit of 2 and values 5, 1, 3, the sort gives 1, 3, 5
        // and the sum is 4.
        auto before = [&](const DocumentData& a, const DocumentData& b) {
            // The field orders in turn, up to one by document id.
            for (const auto& o : query.orders) {
                if (o.field.isDocumentId())
                    break;
                // Both lookups are dereferenced, so the documents passed in must carry every field
                // the query orders by before the document id.
                if (int c = compareValues(*lookupField(a.data, o.field), *lookupField(b.data, o.field)))
                    return o.descending ? c > 0 : c < 0;
            }
            int c = 0;
            for (size_t i = 0; c == 0 && i < aggregations.size(); ++i) {
                if (aggregations[i].kind == Aggregation::Kind::Sum)
                    c = compareValues(*lookupField(a.data, aggregations[i].field),
                                      *lookupField(b.data, aggregations[i].field));
            }
            // The id settles remaining ties, so the choice does not depend on the order in which
            // documents arrived.
            if (c == 0)
                c = a.path.last().compare(b.path.last());
            return descending ? c > 0 : c < 0;
        };
        std::stable_sort(documents.begin(), documents.end(), before);
        documents.resize(static_cast<size_t>(*query.limit));
    }
    return aggregateDocuments(documents, aggregations);
}

QCoro::Task<std::vector<Value>> DocumentBackend::runAggregation(
    QuerySpec query, std::vector<Aggregation> aggregations) {
    // A limit applied by runQuery would count documents that are dropped later: with a limit of 10
    // and four lacking the field, only six would be summed. The original query keeps its limit for
    // aggregateQuery.
    QuerySpec unlimited = query;
    unlimited.limit.reset();
    auto documents = co_await runQuery(std::move(unlimited));
    co_return aggregateQuery(query, std::move(documents), aggregations);
}

namespace validation {

void requireValidAggregations(const std::vector<Aggregation>& aggregations) {
    if (aggregations.empty() || aggregations.size() > 5)
        throw Exception(codes::kInvalidArgument,
                        "an aggregation query needs one to five aggregations");
    for (const auto& a : aggregations) {
        if (a.kind != Aggregation::Kind::Sum)
            continue;
        // lookupField returns null for the document id, so such a sum would exclude every
        // document. Counts skip these checks because their field is not read.
        if (a.field.isDocumentId())
            throw Exception(codes::kInvalidArgument, "the document id cannot be summed");
        if (auto p = a.field.problem())
            throw Exception(codes::kInvalidArgument, *p);
    }
}

}  // namespace validation

}  // namespace cloud
